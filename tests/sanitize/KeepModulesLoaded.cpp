// Sanitizer builds only: the GL driver and the libraries it loads stay mapped after they are
// closed, so that LeakSanitizer can still name their frames and the suppressions match them.
extern "C" int dlclose(void*) { return 0; }
