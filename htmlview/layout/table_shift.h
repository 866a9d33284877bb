// Moving laid-out content down or up without laying it out again. A table
// lays its cells out before their rows' final places are known; moving them
// afterwards keeps nested tables linear in their depth.
#pragma once

namespace morvel::htmlview {

class TCell;
class TSectionBase;

// Every document Y that layout stored in the cell, its indent records and
// its sections moves by dy.
void ShiftCellY(TCell& cell, int dy);
void ShiftSectionY(TSectionBase& section, int dy);

} // namespace morvel::htmlview
