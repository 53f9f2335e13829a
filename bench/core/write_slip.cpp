// Writes one benchmark slip shape as GBK bytes to standard output, so the command-line tool can
// be timed and its peak memory measured on exactly the slips the benchmarks use:
//   write_slip remarks-twice 1048576 > slip.txt
//   /usr/bin/time -v lorvane tally --input-encoding gbk slip.txt
#include "support/slip_generator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    using namespace lorvane::bench;
    if (argc == 3) {
        for (SlipShape shape : AllSlipShapes) {
            if (std::strcmp(argv[1], slipShapeName(shape)) != 0)
                continue;
            const lorvane::Text slip = shapedSlip(shape, std::strtoull(argv[2], nullptr, 10));
            return std::fwrite(slip.bytes().data(), 1, slip.size(), stdout) == slip.size() ? 0 : 1;
        }
    }
    std::fputs("usage: write_slip SHAPE BYTES\nshapes:", stderr);
    for (SlipShape shape : AllSlipShapes)
        std::fprintf(stderr, " %s", slipShapeName(shape));
    std::fputs("\n", stderr);
    return 2;
}
