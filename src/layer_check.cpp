// The program of the layer checks (src/CMakeLists.txt): it links one layer whole with only the
// layers it may use, so a call into a layer above fails to link. It never runs.
int main() { return 0; }
