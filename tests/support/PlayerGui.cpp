/*
 * Queues the player's events under a mutex, so one thread may push while another polls.
 */
#include "support/PlayerGui.h"

#include <cstdio>

namespace support {

void PlayerGui::Push(const std::string& name, int code, DWORD p1, DWORD p2) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back({name, code, p1, p2});
}

size_t PlayerGui::Waiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

BOOL PlayerGui::PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) {
    // Runs even when an event waits, so the poll is still logged.
    const BOOL scripted = RecordingUInterface::PollEvent(name, code, p1, p2);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_events.empty()) return scripted;
    const Event e = m_events.front();
    m_events.pop_front();
    // Cuts a longer name to the buffer, terminator included.
    std::snprintf(name, GUI_EVENT_NAME_SIZE, "%s", e.name.c_str());
    *code = e.code;
    *p1 = e.p1;
    *p2 = e.p2;
    return 1;
}

}  // namespace support
