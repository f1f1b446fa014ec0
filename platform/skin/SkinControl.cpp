/*
 * Stores the kind and name that the accessors return.
 */
#include "platform/skin/SkinControl.h"

namespace pelomir {

SkinControl::SkinControl(ControlKind kind, QString name) : m_kind(kind), m_name(std::move(name)) {}

} // namespace pelomir
