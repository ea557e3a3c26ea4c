// A stage model's ".act" text through the producers' action reader, then every action it made played.
#include <string>

#include "scenes/SelectCharProduce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CProduceModel model;
    model.ReadActions(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [key, action] : model.m_mapAction) {
        // A record's frame count spans its first and last frame.
        if (action.record.dwFrameCount != action.record.dwEndFrame - action.record.dwStartFrame + 1) __builtin_trap();
        model.SetAction(key);
        if (model.m_pAction != &action) __builtin_trap();
    }
    model.SetAction(-1);
    return 0;
}
