// A library that has the GPIB library's name and an entry point but not its status variables:
// the layer must refuse it as if it were missing.
extern "C" __attribute__((visibility("default"))) int ibdev(int, int, int, int, int, int) {
    return 40;
}
