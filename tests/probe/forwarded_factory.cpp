// A Windows refrigerant library whose createRefrigerant is no function of its
// own but an export forwarded to the probe library (forwarded_factory.def).

extern "C" __declspec(dllexport) int forwarded_factory_marker() { return 1; }
