// The list window of the widget demonstration program: a long list box, a
// combo box and a palette-edit frame.
#ifndef VELM_TESTS_WDEMO_LISTS_H
#define VELM_TESTS_WDEMO_LISTS_H

namespace wdemo {

// Opens the window (once); writes "lists open" and where the tests find
// the slider buttons.
void open_lists_window();

}  // namespace wdemo

#endif
