#pragma once

#include <QByteArray>

#include <map>
#include <mutex>
#include <sys/types.h>
#include <utility>

// Where a way of doing something once failed as unsupported it is not tried again: one
// attempt per device and destination folder, not one per file. Method is an enum whose
// values are small bit positions.
template <typename Method> class UnsupportedMethods
{
public:
    bool has(dev_t device, const QByteArray &folder, Method method)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_methods.find({device, folder});
        return found != m_methods.end() && (found->second & bit(method));
    }
    void add(dev_t device, const QByteArray &folder, Method method)
    {
        const std::lock_guard lock(m_mutex);
        m_methods[{device, folder}] |= bit(method);
    }

private:
    static unsigned bit(Method method) { return 1u << unsigned(method); }
    std::mutex m_mutex;
    std::map<std::pair<dev_t, QByteArray>, unsigned> m_methods;
};
