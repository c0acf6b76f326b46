// The group calls of the message manager (RVGroupManager).

#include "clientlib/RVMessageManagerImplement.h"
#include "clientlib/ReplyModels.h"
#include "servicecore/source/KWBClient.h"

namespace {

// The first count characters of a UTF-8 text.
std::string cut(const std::string& text, std::size_t count) {
    // Counts characters by their lead bytes: UTF-8 continuation bytes look like 10xxxxxx and are
    // skipped, so the cut never falls inside a character.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The increment runs for lead bytes alone, because && stops early on a continuation byte.
        // With count 1 and "éa", the two bytes of é raise characters to 1, then the lead byte of
        // "a" at index 2 finds 1 == 1 and the first two bytes, "é", are returned.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == count) return text.substr(0, at);
    }
    // A text of count characters or fewer comes back whole, the empty text included.
    return text;
}

// The cuts and defaults of a group before it is sent.
void prepare(RVGroup& group) {
    // Writes into the group object passed in, which is the caller's own in createGroup and
    // modifyGroup. The caller therefore sees the shortened texts and filled-in defaults, even if
    // the request later fails.
    group.declared = cut(group.declared, 200);
    group.name = cut(group.name, 50);
    // Zero counts as "not set" for type, scope and mode, and becomes 1; other values go through
    // unchecked.
    if (group.type == 0) group.type = 1;
    if (group.scope == 0) group.scope = 1;
    if (group.mode == 0) group.mode = 1;
}

// An argument refused: 170002 with its text, and nothing else.
template <typename Completion>
void refuse(const Completion& completion, const char* text) {
    // Placing no request, it answers through the completion, so the callers return straight after
    // it.
    refuseWithNothing(completion, {rvfacade::kBadArgument, text});
}

// Builds an argument list for a C-style interface. The entries point into the strings of texts,
// which must outlive the list and stay unchanged. A closing null is added, so two texts give three
// entries; a count passed along must come from texts, not from the list.
std::vector<const char*> pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> list;
    for (const std::string& text : texts) list.push_back(text.c_str());
    list.push_back(nullptr);
    return list;
}

}  // namespace

// Checks and normalises the group on the calling thread, then sends a snapshot of it. The
// completion receives the caller's own object, with the new id filled in on success.
void RVMessageManagerImplement::createGroup(const std::shared_ptr<RVGroup>& group, GroupCompletion completion) {
    if (!group || group->name.empty()) return refuse(completion, "群组名称为空");
    prepare(*group);
    // The request runs later on the queue, so it reads a private copy. Reading the shared group
    // there would race with a caller who changes it after this method returns.
    const RVGroup sent = *group;
    call(
        [sent](std::uint32_t* clientNo) {
            // The C strings point into the copy held by the closure, which lives through the call.
            // isDismiss goes out as 2 for true and 1 for false.
            return KWBClient::createGroup(clientNo, sent.name.c_str(), sent.type, sent.province.c_str(),
                                          sent.city.c_str(), sent.scope, sent.declared.c_str(), sent.mode,
                                          sent.isDismiss ? 2 : 1, sent.remark.c_str());
        },
        [group, completion](const RVError& error, const std::string& groupId) {
            // The id is stored before the completion runs, so the completion can already use
            // group->groupId. On failure the old id stays.
            if (error.succeeded()) group->groupId = groupId;
            if (completion) completion(error, group);
        },
        withNothing(completion));
}

// Needs the id as well as the name, since even an unchanged name is sent. The other fields go out
// too: an unset type is sent as 1 after prepare, not as "leave as it is". Changes to isDismiss and
// remark are not part of this request.
void RVMessageManagerImplement::modifyGroup(const std::shared_ptr<RVGroup>& group, GroupCompletion completion) {
    if (!group || group->groupId.empty() || group->name.empty()) return refuse(completion, "群组ID或名字为空");
    prepare(*group);
    const RVGroup sent = *group;
    call(
        [sent](std::uint32_t* clientNo) {
            return KWBClient::modifyGroup(clientNo, sent.groupId.c_str(), sent.name.c_str(), sent.type,
                                          sent.province.c_str(), sent.city.c_str(), sent.scope, sent.declared.c_str(),
                                          sent.mode);
        },
        [group, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, group);
        },
        withNothing(completion));
}

// Builds a new group from the reply text. The completion can get a null group together with a
// success, when the reply could not be parsed, so callers must test the pointer as well as the
// error.
void RVMessageManagerImplement::getGroupDetail(const std::string& groupId, GroupCompletion completion) {
    if (groupId.empty()) return refuse(completion, "群组ID为空");
    call([groupId](std::uint32_t* clientNo) { return KWBClient::queryGroupDetail(clientNo, groupId.c_str()); },
         [groupId, completion](const RVError& error, const std::string& text) {
             std::shared_ptr<RVGroup> group;
             // The reply is parsed after a success alone; a failed request takes the nullopt
             // branch and leaves group null.
             if (auto detail = error.succeeded() ? replymodels::groupDetail(text) : std::nullopt) {
                 group = std::make_shared<RVGroup>(*detail);
                 // The id comes from the request, so it is right whatever the parsed reply held in
                 // that field.
                 group->groupId = groupId;
             }
             if (completion) completion(error, group);
         },
         withNothing(completion));
}

// Asks for a single page, starting from an empty border. Unlike queryOwnGroups it does not go on
// to further pages, so the answer is bounded by kGroupPageSize.
void RVMessageManagerImplement::queryGroupMembers(const std::string& groupId, MembersCompletion completion) {
    if (groupId.empty()) return refuse(completion, "群组ID为空");
    call(
        [groupId](std::uint32_t* clientNo) {
            return KWBClient::queryGroupMembers(clientNo, groupId.c_str(), "", kGroupPageSize);
        },
        [groupId, completion](const RVError& error, const std::string& text) {
            // The text is parsed whether or not the request succeeded, so look at the error before
            // reading meaning into an empty list.
            if (completion) completion(error, groupId, replymodels::groupMembers(text));
        },
        withNothing(completion));
}

// The reply carries nothing that is used here; the completion gets back the group and member it
// was called with, so a caller with several removals running can tell them apart.
void RVMessageManagerImplement::deleteGroupMember(const std::string& groupId, const std::string& member,
                                                  MemberCompletion completion) {
    if (groupId.empty() || member.empty()) return refuse(completion, "群组ID或成员为空");
    call(
        [groupId, member](std::uint32_t* clientNo) {
            return KWBClient::deleteGroupMember(clientNo, groupId.c_str(), member.c_str());
        },
        [groupId, member, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, groupId, member);
        },
        withNothing(completion));
}

// speakStatus is handed to the service as given, without a range check.
void RVMessageManagerImplement::forbidMemberSpeakStatus(const std::string& groupId, const std::string& member,
                                                        std::uint32_t speakStatus, MemberCompletion completion) {
    if (groupId.empty() || member.empty()) return refuse(completion, "群组ID或成员为空");
    call(
        [groupId, member, speakStatus](std::uint32_t* clientNo) {
            return KWBClient::forbidMemberSpeakGroup(clientNo, groupId.c_str(), member.c_str(), speakStatus);
        },
        [groupId, member, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, groupId, member);
        },
        withNothing(completion));
}

// Dismisses the group itself, where quitGroup sends the request to leave it. Both take just the id
// and hand it back.
void RVMessageManagerImplement::deleteGroup(const std::string& groupId, IdCompletion completion) {
    if (groupId.empty()) return refuse(completion, "群组ID为空");
    call([groupId](std::uint32_t* clientNo) { return KWBClient::dismissGroup(clientNo, groupId.c_str()); },
         [groupId, completion](const RVError& error, const std::string&) {
             if (completion) completion(error, groupId);
         },
         withNothing(completion));
}

void RVMessageManagerImplement::quitGroup(const std::string& groupId, IdCompletion completion) {
    if (groupId.empty()) return refuse(completion, "群组ID为空");
    call([groupId](std::uint32_t* clientNo) { return KWBClient::quitGroup(clientNo, groupId.c_str()); },
         [groupId, completion](const RVError& error, const std::string&) {
             if (completion) completion(error, groupId);
         },
         withNothing(completion));
}

// Both switches are sent together, so a caller changing one must also fill in the current value of
// the other.
void RVMessageManagerImplement::setGroupMessageOption(const RVGroupOption& option, IdCompletion completion) {
    if (option.groupId.empty()) return refuse(completion, "群组ID为空");
    call(
        [option](std::uint32_t* clientNo) {
            // The service takes 1 for yes and 2 for no: isNotice true with isPushAPNS false is
            // sent as 1, 2.
            return KWBClient::setGroupMessageRule(clientNo, option.groupId.c_str(), option.isNotice ? 1 : 2,
                                                  option.isPushAPNS ? 1 : 2);
        },
        [groupId = option.groupId, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, groupId);
        },
        withNothing(completion));
}

// The members go out in one request with one shared result; the completion returns the full list
// that was asked for, not a result per member.
void RVMessageManagerImplement::inviteJoinGroup(const std::string& groupId, const std::string& reason,
                                                const std::vector<std::string>& members, std::uint32_t confirm,
                                                InviteCompletion completion) {
    if (groupId.empty() || members.empty()) return refuse(completion, "群组ID或成员为空");
    call(
        [groupId, reason, members, confirm](std::uint32_t* clientNo) {
            // Built inside the closure on purpose: the pointers must refer to the closure's own
            // copy of members. Made outside, they would point into the caller's vector, which may
            // be gone when the queue gets here.
            const std::vector<const char*> list = pointers(members);
            // The count leaves out the closing null of the list. Just a confirm of 2 is passed as
            // 2; 0, 1 or 3 are all sent as 1.
            return KWBClient::inviteJoinGroup(clientNo, groupId.c_str(), reason.c_str(), list.data(),
                                              static_cast<int>(members.size()), confirm == 2 ? 2 : 1);
        },
        [groupId, members, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, groupId, members);
        },
        withNothing(completion));
}

void RVMessageManagerImplement::searchPublicGroups(const RVGroupMatch& given, GroupsCompletion completion) {
    RVGroupMatch match = given;
    // Works on a copy because the given match is const; an unset search type becomes 2 before
    // sending.
    if (match.searchType == 0) match.searchType = 2;
    if (match.keywords.empty()) return refuse(completion, "检索内容为空");
    call(
        [match](std::uint32_t* clientNo) {
            return KWBClient::searchPublicGroups(clientNo, match.searchType, match.keywords.c_str());
        },
        [completion](const RVError& error, const std::string& text) {
            if (completion) completion(error, replymodels::groups(text));
        },
        withNothing(completion));
}

// The reason may be empty; the group id alone is checked.
void RVMessageManagerImplement::joinGroup(const std::string& groupId, const std::string& reason,
                                          IdCompletion completion) {
    if (groupId.empty()) return refuse(completion, "群组ID为空");
    call([groupId,
          reason](std::uint32_t* clientNo) { return KWBClient::joinGroup(clientNo, groupId.c_str(), reason.c_str()); },
         [groupId, completion](const RVError& error, const std::string&) {
             if (completion) completion(error, groupId);
         },
         withNothing(completion));
}

// Collects the groups page by page and completes once with the whole list. The shared vector is
// carried from one page's request to the next.
void RVMessageManagerImplement::queryOwnGroups(GroupsCompletion completion) {
    ownGroupsFrom("", std::make_shared<std::vector<RVGroup>>(), std::move(completion));
}

// Fetches the page after border, adds it to gathered and calls itself with the last group's id
// until an empty page comes. With pages of 50, 120 groups take four requests: 50, 50, 20 and an
// empty one. This relies on the service starting a page after the border group.
void RVMessageManagerImplement::ownGroupsFrom(const std::string& border, std::shared_ptr<std::vector<RVGroup>> gathered,
                                              GroupsCompletion completion) {
    // Weak, so a long listing does not keep the manager alive between pages.
    std::weak_ptr<RVMessageManagerImplement> weak = weak_from_this();
    queryOwnGroupsWithBoarder(border, kGroupPageSize,
                              [weak, gathered, completion](const RVError& error, const std::vector<RVGroup>& page) {
                                  // Added before the error is looked at, so a listing that fails
                                  // midway still hands over the groups from the earlier pages
                                  // along with the error.
                                  gathered->insert(gathered->end(), page.begin(), page.end());
                                  auto self = weak.lock();
                                  // A short page does not end the listing, an empty one does. If
                                  // the manager is gone, the completion gets what was gathered so
                                  // far with this page's own error.
                                  if (!self || !error.succeeded() || page.empty()) {
                                      if (completion) completion(error, *gathered);
                                      return;
                                  }
                                  // page.back() needs a page that is not empty, which the check
                                  // above guarantees.
                                  self->ownGroupsFrom(page.back().groupId, gathered, completion);
                              });
}

void RVMessageManagerImplement::queryOwnGroupsWithBoarder(const std::string& border, std::uint32_t pageSize,
                                                          GroupsCompletion completion) {
    call(
        [border, pageSize](std::uint32_t* clientNo) {
            // The first page is asked for with a null border, not with an empty string.
            return KWBClient::queryOwnGroup(clientNo, border.empty() ? nullptr : border.c_str(), pageSize);
        },
        [completion](const RVError& error, const std::string& text) {
            if (completion) completion(error, replymodels::groups(text));
        },
        withNothing(completion));
}

// Answers a member's request to join; ackType is passed on unchecked.
void RVMessageManagerImplement::ackJoinGroupRequest(const std::string& groupId, const std::string& member,
                                                    std::uint32_t ackType, MemberCompletion completion) {
    if (groupId.empty() || member.empty()) return refuse(completion, "群组ID或成员为空");
    call(
        [groupId, member, ackType](std::uint32_t* clientNo) {
            return KWBClient::replyRequestJoinGroup(clientNo, groupId.c_str(), member.c_str(), ackType);
        },
        [groupId, member, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, groupId, member);
        },
        withNothing(completion));
}

// Answers an invitation, so the reply names the inviter instead of a member. The completion gets
// the group id alone.
void RVMessageManagerImplement::ackInviteJoinGroupRequest(const std::string& groupId, const std::string& invitor,
                                                          std::uint32_t ackType, IdCompletion completion) {
    if (groupId.empty() || invitor.empty()) return refuse(completion, "群组ID或邀请者为空");
    call(
        [groupId, invitor, ackType](std::uint32_t* clientNo) {
            return KWBClient::replyInviteJoinGroup(clientNo, groupId.c_str(), invitor.c_str(), ackType);
        },
        [groupId, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, groupId);
        },
        withNothing(completion));
}

// Takes the member first and the group second, the reverse of the other calls here. Both are
// strings, so the compiler does not notice a swap.
void RVMessageManagerImplement::queryMemberCard(const std::string& member, const std::string& groupId,
                                                CardCompletion completion) {
    if (groupId.empty() || member.empty()) {
        return refuse(completion, "群组ID或成员为空");
    }
    call(
        [groupId, member](std::uint32_t* clientNo) {
            return KWBClient::queryGroupMemberCard(clientNo, groupId.c_str(), member.c_str());
        },
        [member, completion](const RVError& error, const std::string& text) {
            std::shared_ptr<RVGroupMember> card;
            // The card stays null after a failure. After a success it is always created, and its
            // member id is taken from the request, not from the reply.
            if (error.succeeded()) {
                card = std::make_shared<RVGroupMember>(replymodels::memberCard(text));
                card->memberId = member;
            }
            if (completion) completion(error, card);
        },
        withNothing(completion));
}
