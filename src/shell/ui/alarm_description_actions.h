#pragma once
// What the alarm description offers on a running station: the forwarding
// of a transmitting centre, an order to the panel, and the subscriber's own
// windows to look at before the alarm is taken into service.
#include "processing/ui/al_desc.h"

namespace k4 {

struct AlarmRecord;
struct CardEnvironment;

AlarmDescriptionActions alarmDescriptionActions(const CardEnvironment& env, const AlarmRecord& alarm);

} // namespace k4
