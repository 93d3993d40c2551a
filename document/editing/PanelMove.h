#pragma once

// The panel commands' edit: objects of one side take another print panel, and those
// whose new panel belongs to another layer go to the front (the end) of that layer's
// list. One undo step records it.

#include <vector>

class CUndo;
class CWObj;
class DesignState;

void MoveObjectsToPanel(CUndo &undo, DesignState &state, int side, const std::vector<CWObj *> &objects, int panel);
