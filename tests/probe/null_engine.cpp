// A refrigerant library whose factory returns no engine.

#if defined(_WIN32)
extern "C" __declspec(dllexport) void* createRefrigerant() { return nullptr; }
#else
extern "C" __attribute__((visibility("default"))) void* createRefrigerant() { return nullptr; }
#endif
