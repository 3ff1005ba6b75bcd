/*
 * Writes the badge's words with the windows' label helper, at full scale and with no width limit.
 */
#include "windows/newRecord.h"

#include "windows/WindowsBase.h"

namespace glint {

void newRecord::init() {
    WindowsBase::addLabel(UFont_link, recordTxt, RecordLabel, LABEL_ORDER);
}

} // namespace glint
