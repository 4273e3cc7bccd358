// The program that makes the test programs' precompiled header (see
// tests/CMakeLists.txt); it is built, never run.
int main()
{
    return 0;
}
