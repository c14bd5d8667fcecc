// The widget demonstration program's window of text inputs (opened by the
// key 't' over the bare screen): a text field, a spinner, a message field,
// a text window and a button that writes the text window's text.  Each
// callback writes a line to standard output:
//   "field <text>"          Return in the text field
//   "field aborted"         Esc in the text field
//   "spin <value> @<ticks>" every value offered by the spinner
//   "notes <text>"          the "show" button (newlines written as \n)
#ifndef VELM_TESTS_WDEMO_TEXT_INPUTS_H
#define VELM_TESTS_WDEMO_TEXT_INPUTS_H

namespace wdemo {

// Where the window and its controls are.
const int INPUTS_X1 = 180, INPUTS_Y1 = 60, INPUTS_X2 = 679, INPUTS_Y2 = 479;
const int NAME_X = 200, NAME_Y = 80, NAME_W = 300, NAME_H = 26, NAME_LEN = 4000;
const int SPIN_X1 = 200, SPIN_Y1 = 120, SPIN_X2 = 330, SPIN_Y2 = 147, SPIN_INITIAL = 7;
const int MSG_X = 200, MSG_Y = 160, MSG_W = 300, MSG_H = 26;
const int NOTES_X = 200, NOTES_Y = 200, NOTES_W = 16 + 40 * 9, NOTES_H = 16 + 10 * 16, NOTES_SIZE = 4096;
const int SHOW_X = 590, SHOW_Y = 200, SHOW_W = 70, SHOW_H = 30;

// Opens the window (once; later calls do nothing).
void open_text_inputs();

}  // namespace wdemo

#endif
