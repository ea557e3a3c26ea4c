// The handler tests' fixture: a game scene made, its frame calls left out of the log, and a message
// handed to the dispatch exactly as given.
#pragma once
#include <string>
#include <vector>

#include "GameTestSupport.h"

namespace game_test {

class HandlerFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_NE(MakeGame(), nullptr);
        m_log.Ignore({"Update"});
        m_log.Clear();
    }
    // The message as the server sends it, behind an earlier message; the calls it made.
    std::vector<std::string> Deliver(WORD type, const Fields& fields) {
        const size_t mark = m_log.Size();
        DeliverFrame(*Game(), type, fields.Bytes());
        return m_log.Since(mark);
    }
};

}  // namespace game_test
