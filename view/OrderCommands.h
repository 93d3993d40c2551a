#pragma once

// Drawing order of the selected objects within the current side's three layer lists:
// to back, backward, forward, to front. An object never leaves its own list, so
// overlay objects stay in front of colour objects whatever the order.

class DesignViewModel;

namespace OrderCommands {

void toBack(DesignViewModel &model);
void toFront(DesignViewModel &model);
// One step forward (or backward) past the unselected neighbour; a run of selected
// objects moves as a run and keeps its order.
void forward(DesignViewModel &model);
void backward(DesignViewModel &model);

// No selected object is already backmost (frontmost) among the visible objects of its
// layer.
bool canMoveBack(const DesignViewModel &model);
bool canMoveFront(const DesignViewModel &model);

} // namespace OrderCommands
