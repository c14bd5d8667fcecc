// Clock ticks of the process-times clock, counted per caller.
#ifndef VELM_SETTINGS_TICKS_H
#define VELM_SETTINGS_TICKS_H

// `previous` starts at -1 so that the first call yields 0.
long get_ticks_since_last_call(long &previous);

#endif
