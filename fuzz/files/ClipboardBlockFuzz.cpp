// The launch parameters' clipboard block, which any program on the desktop may write, through the
// client's block reader. A whole block builds back to the same bytes; a damaged one keeps only entries
// that the block really holds, in their order.
#include <list>
#include <string>

#include "base/GameParameter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    std::list<std::string> entries{"stale"};
    const CGameParameter::BlockRead read = CGameParameter::ReadBlock(block, &entries);
    if (read == CGameParameter::BlockRead::REFUSED && !entries.empty()) __builtin_trap();
    if (read == CGameParameter::BlockRead::WHOLE && !block.empty() && CGameParameter::BuildBlock(entries) != block)
        __builtin_trap();
    if (read == CGameParameter::BlockRead::CUT) {
        // The kept entries are the block's first ones: building them gives the block's leading bytes
        // (but for the count).
        const std::string built = CGameParameter::BuildBlock(entries);
        if (built.size() > block.size() || block.substr(4, built.size() - 4) != std::string_view(built).substr(4))
            __builtin_trap();
    }
    return 0;
}
