// no_factory.cpp: a library that a panel file may name but that is no component: it exports a
// function of another name and no load_orvo_client_script.
extern "C" __attribute__((visibility("default"))) int not_a_component() { return 0; }
