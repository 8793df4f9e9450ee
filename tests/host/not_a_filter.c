/* A shared library that has nothing of the filter's interface. */
int not_a_filter(void) { return 42; }
