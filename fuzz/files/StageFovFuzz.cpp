// A camera's ".fov" file through the producers' reader, then every entry set on a producer.
#include "fuzz/FuzzFolder.h"
#include "scenes/SelectCharProduce.h"

namespace {

class CProbe : public CSelectCharProduce {
public:
    std::vector<DWORD>& Table() { return m_vecFov; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-fov");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder::Write(data, size, Produce::SELECT_FOV);
    CProbe producer;
    if (!CSelectCharProduce::ReadFovTable(Produce::SELECT_FOV, &producer.Table())) __builtin_trap();
    // Each entry is one word of the file, so there are never more than half its bytes, rounded up.
    const int count = static_cast<int>(producer.Table().size());
    if (static_cast<size_t>(count) > (size + 1) / 2) __builtin_trap();
    for (int entry = -1; entry <= count; ++entry) producer.SetFovEntry(entry);
    if (producer.GetFovEntry() != count - 1) __builtin_trap();
    FuzzFolder::ForgetLog();
    return 0;
}
