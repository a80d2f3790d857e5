// The system checks of the start-up, each behind a small interface so a test can make any of
// them fail.
#pragma once

#include "app/NetworkCheck.h"

namespace corvane {

// The XML library, started before the configuration is read and ended at exit.
class XmlLibrary {
public:
    virtual ~XmlLibrary() = default;
    virtual bool initialize() = 0;  // false: the library failed to start
    virtual void terminate() = 0;
};

// The remote-access devices that can carry the service's VPN connection.
class RemoteAccessDevices {
public:
    virtual ~RemoteAccessDevices() = default;
    virtual int deviceCount() = 0;
};

// The network interfaces and addresses of the computer, for the network check.
class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;
    virtual NetworkTable read() = 0;
};

// The single-instance lock, held for the life of the process once acquired.
class InstanceLock {
public:
    enum class Result {
        Acquired,
        HeldByAnother,  // another copy of the program runs
        Unavailable,    // the lock itself could not be made; no copy is known to run
    };
    virtual ~InstanceLock() = default;
    virtual Result acquire() = 0;
};

}  // namespace corvane
