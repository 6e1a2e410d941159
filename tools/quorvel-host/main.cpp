// quorvel-host: the process a TQuorvel with a host program (SetHostProgram) binds its drivers
// in. Started by the component, never by hand: quorvel-host --folder FOLDER --channel ID. It
// ends when its parent closes the channel or goes, and a driver's fault ends only it.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "child/child_process.h"
#include "host_protocol.h"
#include "host_server.h"
#include "private_copy.h"

namespace {

// Told from the crash's handler when a thread of the driver crashes: a frame whose bytes are
// fixed in advance.
const quorvel::host::TFrameHeader kThreadCrash{0, quorvel::host::Kind::ThreadCrash, 0, 0};

}  // namespace

int main(int argc, char* argv[]) {
  std::string folder;
  std::string channel_id;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--folder") == 0) folder = argv[i + 1];
    if (std::strcmp(argv[i], "--channel") == 0) channel_id = argv[i + 1];
  }
  quorvel::child::ChannelEnd channel;
  if (folder.empty() || !channel.Open(channel_id)) {
    std::cerr << "quorvel-host: a driver host of the Quorvel component, started by it: "
                 "quorvel-host --folder FOLDER --channel ID\n";
    return 2;
  }
  quorvel::child::EndOnADriversCrash(channel, &kThreadCrash, sizeof kThreadCrash);
  quorvel::host::TPrivateCopies copies(folder);
  quorvel::host::THostServer server(channel, copies);
  server.Serve();
  // The parent has gone or let go: the copies go, and nothing more runs here (the drivers'
  // Done is the parent's to send, as in its own process).
  copies.RemoveAll();
  std::_Exit(0);
}
