// A refrigerant library without createRefrigerant.

#if defined(_WIN32)
extern "C" __declspec(dllexport) int createRefrigerantMissing() { return 0; }
#else
extern "C" __attribute__((visibility("default"))) int createRefrigerantMissing() { return 0; }
#endif
