#pragma once
// The base of an engine with a delegate: the business logic sets itself as
// the delegate before each request (held weakly), and the one that asked last
// receives the next result. An engine operation states the request, the
// parser and how the result reaches the delegate, and nothing else:
//
//   void LoginEngine::listBigV() {
//       send({.path = "/friends/bigV", .parameters = {{"branchStoreId", storeId}}},
//            ResponseParser::parseBigVList, &LoginEngineDelegate::listBigVFinished);
//   }
//
// The parser turns the accepted reply into the result (wholeReply hands the
// reply itself on); the delivery is a member function of the delegate taking
// the result, or a callable taking the delegate and the result when it passes
// more (the user name the login was sent with). A failed request ends with
// its toast; it reaches the delegate's requestFailed only when the delegate
// protocol derives from RequestFailureDelegate. A reply for a delegate that
// is gone is dropped without being parsed.

#include "app/core/BaseEngine.h"

#include <functional>
#include <memory>
#include <type_traits>

template <class Delegate>
class DelegatingEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;

    std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<Delegate> delegate) { delegate_ = std::move(delegate); }

protected:
    template <class Parse, class Deliver>
    void send(const EngineRequest& request, Parse parse, Deliver deliver) {
        // sendRequest runs the handlers only while this engine is alive.
        sendRequest(
            request,
            [this, parse = std::move(parse), deliver = std::move(deliver)](const JsonValue& reply) {
                if (auto target = delegate()) std::invoke(deliver, *target, std::invoke(parse, reply));
            },
            failureToDelegate());
    }

    // The same, but the result and the failure go to the delegate set when
    // the request is sent: a reply reaches the object that asked for it even
    // when another has asked since.
    template <class Parse, class Deliver>
    void sendToAsker(const EngineRequest& request, Parse parse, Deliver deliver) {
        sendTo(request, delegate_,
               [parse = std::move(parse), deliver = std::move(deliver)](Delegate& target, const JsonValue& reply) {
                   std::invoke(deliver, target, std::invoke(parse, reply));
               });
    }

private:
    // A failure goes to the delegate of the moment, when it wants to know.
    Failed failureToDelegate() {
        if constexpr (std::is_base_of_v<RequestFailureDelegate, Delegate>) {
            return [this](const ReplyFailure& failure) {
                if (auto target = delegate()) target->requestFailed(failure);
            };
        } else {
            return nullptr;
        }
    }

    std::weak_ptr<Delegate> delegate_;
};
