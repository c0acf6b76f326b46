#pragma once
// The IM service's admin commands, for scripts and manual tries. A command is
// a list of words:
//
//   message FROM TO TEXT       a text message from one account to another
//   notice TO JSON             a group notice (a JSON object with at least
//                              "messageType" and "groupId") to an account
//   order TO KIND [NAME=VALUE...]
//                              a server order to a signed-in account; KIND is
//                              kickoff [text=], reconnect, trace [enable= level=
//                              policy= timeout=], transfer ip= port= [policy=
//                              type=], speedtest [policytype= count= interval=
//                              timeout= uploadpolicy= remotehost= server=IP:PORT...]
//                              or address-file version= url= [policy=]
//   call MEMBER TO             the demonstration member calls the signed-in
//                              account (voice, PCMU; a tone once answered)
//   call-frame TO callevent=N callid=ID [calltype= caller= called= cause=
//                              dtmf= userdata=]
//                              any call frame, pushed to a signed-in account
//   impair CALLID|new [loss=% delay=MS jitter=MS reorder=%]
//                              impairs the media of a call (or of the calls
//                              to come) both ways; no settings end it
//   relay                      the media relay's counters
//   status                     connections and accounts signed in
//
// Each runs on the service's thread.

#include <string>
#include <vector>

#include "tools/sandbox/im/Hub.h"

namespace sandbox::im {

struct AdminAnswer {
    bool ok = false;
    std::string text;
};

AdminAnswer runAdminCommand(Hub& hub, const std::vector<std::string>& words);

}  // namespace sandbox::im
