// The weapon-trace table: per weapon model, the trace texture and the two ends of the trace segment in the
// model's own space. Made empty at start-up, filled from "Equip/Trace.txt" by the intro's data loader,
// destroyed at shutdown.
#pragma once
#include <map>
#include <string>

#include "Common/ComponentRef.h"
#include "Common/GlobalMemory.h"
#include "Common/Math3D.h"

// "Equip/Trace.txt": one record per line, "model texture ax ay az bx by bz" (blank-separated names and
// numbers in the C locale), no header, no comments, no count. Shared by the table and its maker.
namespace TraceFile {
constexpr char FILE_NAME[] = "Equip/Trace.txt";
constexpr size_t MAX_LINE = 255;  // characters of a line; the rest of a longer line is dropped
constexpr size_t MAX_NAME = 79;   // bytes of each name; a longer name is cut
constexpr int VALUES = 8;
}  // namespace TraceFile

struct TraceInfo {
    ComponentRef<IComponent> pComponent;  // released with the record
    std::string strModel;
    std::string strTexture;
    Vector3 vPointA;
    Vector3 vPointB;
};

class CSwordTrace : public CGlobalMemoryObject {
public:
    CSwordTrace() = default;
    ~CSwordTrace();
    CSwordTrace(const CSwordTrace&) = delete;
    CSwordTrace& operator=(const CSwordTrace&) = delete;

    // Reads the file into the table (a name already in it keeps its record). 0 when it cannot be opened.
    int Load(const char* path);
    // Exact, case-sensitive lookup; null when the name is not in the table.
    TraceInfo* Find(const char* weaponModelName);
    size_t GetCount() const { return m_mapTrace.size(); }

private:
    std::map<std::string, TraceInfo*> m_mapTrace;
};

extern CSwordTrace* g_pSwordTrace;
