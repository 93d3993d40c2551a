/*
 * Keeps one shared dialog state and a guard that the first linked update claims; nested ones own
 * nothing and leave it set.
 */
#include "ObjPropState.h"

ObjPropState &ObjPropState::current()
{
    static ObjPropState state;
    return state;
}

void ObjPropState::reset()
{
    *this = ObjPropState();
}

LinkedUpdate::LinkedUpdate(ObjPropState &state, int controlId)
    : m_state(state)
{
    if (m_state.LinkedUpdateGuard == 0) {
        m_state.LinkedUpdateGuard = controlId;
        m_owns = true;
    }
}

LinkedUpdate::~LinkedUpdate()
{
    if (m_owns)
        m_state.LinkedUpdateGuard = 0;
}
