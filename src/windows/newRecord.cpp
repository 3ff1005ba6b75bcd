#include "windows/newRecord.h"

#include "windows/WindowsBase.h"

namespace glint {

void newRecord::init() {
    WindowsBase::addLabel(UFont_link, recordTxt, "New Record", LABEL_ORDER);
}

} // namespace glint
