// A library for the loading tests: one export by name and one by ordinal.
extern "C" __attribute__((visibility("default"))) int loadTestAnswer() { return 42; }
extern "C" __attribute__((visibility("default"))) int orvo_ordinal_2() { return 2; }
