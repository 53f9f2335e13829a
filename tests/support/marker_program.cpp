// Started by the process test: leaves "started" in the folder it was started in.
#include <cstdio>

int main()
{
    std::FILE* marker = std::fopen("marker", "wb");
    if (!marker)
        return 1;
    std::fputs("started\n", marker);
    return std::fclose(marker) == 0 ? 0 : 1;
}
