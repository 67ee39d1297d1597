// noop: a C++ program that only starts and exits, the floor for any run.
int main() {}
