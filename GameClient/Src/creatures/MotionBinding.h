// The motion an action object binds: block mode of a motion set, row row of the block, phase phase of
// the row.
#pragma once
#include "Platform/WinTypes.h"
#include "base/ErrLog.h"
#include "data/MotionTable.h"

// Points pBlock, pRow and pMotion at them; false (logged) when the block, row or phase lies outside the
// set, and the pointers are then left alone.
template <int BLOCKS>
bool BindMotion(MotionSetOf<BLOCKS>& set, WORD wMode, WORD wRow, WORD wPhase, MotionBlock*& pBlock, MotionRow*& pRow,
                Motion*& pMotion) {
    if (wMode >= BLOCKS || wRow >= MotionFile::ROWS || wPhase >= MotionFile::PHASES) {
        LOG_ASSERT(wMode < BLOCKS && wRow < MotionFile::ROWS && wPhase < MotionFile::PHASES);
        return false;
    }
    pBlock = &set.aBlock[wMode];
    pRow = &pBlock->aRow[wRow];
    pMotion = &pRow->aPhase[wPhase];
    return true;
}
