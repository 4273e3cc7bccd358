#pragma once
// The priority a task's thread runs at: the platform's thread priority levels.
namespace Trelin::IO {

struct TaskPriority {
    enum Value {
        TimeCritical = 0,
        Highest = 1,
        AboveNormal = 2,
        Normal = 3,
        BelowNormal = 4,
        Lowest = 5,
        AboveIdle = 6,
        Idle = 7,
    };
};

} // namespace Trelin::IO
