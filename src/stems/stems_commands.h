#pragma once
// The stem commands of the bridge: stems_status, stems_separate, stems_lookup, stems_job and
// stems_file.

#include "bridge/command_table.h"
#include "stems/stem_service.h"

namespace wavelorn::stems {

// `service` must outlive the table.
void add_stems_commands(bridge::CommandTable& table, StemService& service);

}  // namespace wavelorn::stems
