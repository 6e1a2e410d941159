// The checker's child process comes from the project's one out-of-process layer
// (support/child_process), which the component's host path uses too.
#pragma once

#include "child/child_process.h"

namespace quorvel::check {
using child::ChannelWriter;
using child::ChildProcess;
using child::EndOnADriversCrash;
using child::kChannelLostStatus;
using child::NoteCallReturned;
}  // namespace quorvel::check
