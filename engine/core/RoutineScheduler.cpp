#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// The routine resuming right now: an execution detail of the one thread that runs coroutines, not state of
// a run, so it stays outside the context.
detail::RoutineTask* g_current = nullptr;
}  // namespace

RoutineScheduler::~RoutineScheduler() { KillAll(); }

detail::RoutineTask* RoutineScheduler::Current() { return g_current; }

void RoutineScheduler::Resume(detail::RoutineTask& task) {
    detail::RoutineTask* previous = g_current;
    g_current = &task;
    ++depth_;
    task.kind = -1;
    task.leaf.resume();
    --depth_;
    g_current = previous;
    if (task.root.done()) {
        task.dead = true;
        return;
    }
    // The wait just registered: make its time absolute and remember the frame it was made in.
    if (task.kind == 0) task.wakeTime = Time::GameTimeExact() + task.wakeTime;
    task.registeredFrame = Time::FrameCount();
}

void RoutineScheduler::Start(Component* owner, Routine routine) {
    auto handle = routine.Release();
    if (!handle) return;
    auto task = std::make_unique<detail::RoutineTask>();
    task->owner.Reset(owner);
    task->ownerRaw = owner;
    task->root = handle;
    task->leaf = handle;
    detail::RoutineTask& ref = *task;
    tasks_.push_back(std::move(task));
    Resume(ref);
}

void RoutineScheduler::Tick(double now, int frame, bool endOfFrame) {
    size_t count = tasks_.size();  // routines started while ticking wait for the next tick
    for (size_t i = 0; i < count; ++i) {
        detail::RoutineTask& task = *tasks_[i];
        if (task.dead || task.kind < 0) continue;
        if (!task.owner) {
            task.dead = true;
            continue;
        }
        bool due = false;
        if (endOfFrame) {
            due = task.kind == 2 && task.registeredFrame <= frame;
        } else if (task.registeredFrame < frame) {
            switch (task.kind) {
                case 0:
                    due = now + 1e-9 >= task.wakeTime;
                    break;
                case 1:
                    due = true;
                    break;
                case 3:
                    due = !task.predicate || task.predicate();
                    break;
                default:
                    break;
            }
        }
        if (due) Resume(task);
    }
    if (depth_ == 0) Compact();
}

void RoutineScheduler::KillOwnedBy(const Component* owner) {
    for (auto& task : tasks_) {
        if (task->ownerRaw == owner) task->dead = true;
    }
    if (depth_ == 0) Compact();
}

void RoutineScheduler::KillAll() {
    for (auto& task : tasks_) task->dead = true;
    if (depth_ == 0) Compact();
}

int RoutineScheduler::Count() const {
    return static_cast<int>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->dead; }));
}

void RoutineScheduler::Compact() {
    // Destroying a frame runs its locals' destructors, which may start or kill routines: collect first.
    std::vector<std::unique_ptr<detail::RoutineTask>> dead;
    auto split = std::stable_partition(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->dead; });
    for (auto it = split; it != tasks_.end(); ++it) dead.push_back(std::move(*it));
    tasks_.erase(split, tasks_.end());
    ++depth_;
    for (auto& task : dead) task->root.destroy();
    --depth_;
}

}  // namespace engine
