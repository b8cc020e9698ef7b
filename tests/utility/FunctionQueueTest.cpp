#include "utility/FunctionQueue.h"
#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

void deliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

TEST(FunctionQueue, CallsFromAWorkerRunInOrderOnTheOwnersThread)
{
    FunctionQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        queue.enqueue([&] {
            order.push_back(1);
            threads.push_back(std::this_thread::get_id());
        });
        queue.enqueue([&] {
            order.push_back(2);
            threads.push_back(std::this_thread::get_id());
        });
    });
    worker.join();
    EXPECT_TRUE(order.empty()) << "calls run only when the owner's loop delivers them";

    deliverPostedEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[1], std::this_thread::get_id());
}

TEST(FunctionQueue, PendingCallsAreDroppedAndReleasedWhenTheQueueIsDestroyed)
{
    auto token = std::make_shared<int>(0);
    bool ran = false;
    {
        FunctionQueue queue;
        queue.enqueue([token, &ran] { ran = true; });
        EXPECT_EQ(token.use_count(), 2);
    }
    deliverPostedEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(FunctionQueue, ManyQueuesShareOneRegisteredType)
{
    FunctionQueue first;
    const QEvent::Type type = FunctionCallerEvent::customType();
    EXPECT_GE(type, QEvent::User);
    std::vector<std::unique_ptr<FunctionQueue>> more;
    for (int i = 0; i < 5; ++i)
        more.push_back(std::make_unique<FunctionQueue>());
    EXPECT_EQ(FunctionCallerEvent::customType(), type);

    int calls = 0;
    for (auto& queue : more)
        queue->enqueue([&calls] { ++calls; });
    deliverPostedEvents();
    EXPECT_EQ(calls, 5);
}

TEST(FunctionQueue, OtherEventsAreHandledAsByAnyObject)
{
    FunctionQueue queue;
    QObject plain;
    for (QEvent::Type type : {QEvent::User, QEvent::MouseMove, QEvent::Type(QEvent::MaxUser - 1000)})
    {
        QEvent forQueue(type);
        QEvent forPlain(type);
        EXPECT_EQ(QCoreApplication::sendEvent(&queue, &forQueue), QCoreApplication::sendEvent(&plain, &forPlain))
            << type;
    }
}

TEST(FunctionCallerEvent, CopiesCarryTheFunctionAndEmptyOnesThrow)
{
    FunctionQueue queue;
    int calls = 0;
    std::function<void()> function = [&calls] { ++calls; };
    FunctionCallerEvent event(std::move(function));
    EXPECT_FALSE(function);
    EXPECT_EQ(event.type(), FunctionCallerEvent::customType());

    FunctionCallerEvent copy(event);
    copy();
    FunctionCallerEvent empty{std::function<void()>()};
    EXPECT_THROW(empty(), std::bad_function_call);
    empty = event;
    empty();
    EXPECT_EQ(calls, 2);
}
