#pragma once

#include <atomic>

// The process-wide objects of the portal content: each is made on its first use and kept
// for the life of the process. The shut-down stops the workers of those that were made,
// and must not make the others (making one may start its worker).
template <class T> class RZProcessInstance {
public:
    static T& Get(T* (*make)())
    {
        static T* const instance = [make] {
            T* made = make();
            Made().store(made);
            return made;
        }();
        return *instance;
    }
    // Null until Get has made the object.
    static T* IfMade() { return Made().load(); }

private:
    static std::atomic<T*>& Made()
    {
        static std::atomic<T*> made { nullptr };
        return made;
    }
};
