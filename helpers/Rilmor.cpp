// Rilmor, the updater: this build has no update service to fetch from, so it
// says what it was asked and installs nothing.
#include <cstdio>

int main(int argc, char *argv[])
{
    std::fprintf(stderr, "Rilmor: no update is installed by this build; arguments:");
    for (int i = 1; i < argc; ++i)
        std::fprintf(stderr, " \"%s\"", argv[i]);
    std::fprintf(stderr, "\n");
    return 0;
}
