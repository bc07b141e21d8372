/*
 * Defines RunState's constructor and destructor here, where ConfigFiles is a complete type, as its
 * std::unique_ptr<ConfigFiles> member needs for destruction.
 */
#include "run/run_state.h"

#include "config/config_files.h"

namespace ktb {

RunState::RunState() = default;
RunState::~RunState() = default;

}  // namespace ktb
