// DWIN: the drawing window.
#ifndef VELM_EDITOR_DWIN_H
#define VELM_EDITOR_DWIN_H

class DWIN {
  public:
    // "open draw window" in the root menu.
    static void launch_dwin(void *);
};

#endif
