#pragma once

// The calling thread run as an ordinary user is, for the life of the scope:
// the superuser's thread loses the capabilities that pass over a file's mode
// (reading, entering, writing and changing a file of another's mode), so
// that a folder left without rights stops it as it stops a user. Capabilities
// belong to a thread: the others keep theirs. An ordinary user's thread has
// none of them, and is left as it is. Where they cannot be dropped, the
// thread keeps them: a test that needs them gone asks RightsGone first.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TWithoutRightsOverride {
public:
    TWithoutRightsOverride() {
        if (!Get(FSaved))
            return;
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
            lowered[i] = FSaved[i];
        for (const int capability : Overrides)
            lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        FLowered = Set(lowered);
    }
    ~TWithoutRightsOverride() {
        if (FLowered)
            Set(FSaved);
    }
    TWithoutRightsOverride(const TWithoutRightsOverride&) = delete;
    TWithoutRightsOverride& operator=(const TWithoutRightsOverride&) = delete;

    // Whether the thread now runs without those rights, as the kernel says.
    bool RightsGone() const {
        __user_cap_data_struct now[_LINUX_CAPABILITY_U32S_3];
        if (!Get(now))
            return false;
        for (const int capability : Overrides)
            if (now[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability))
                return false;
        return true;
    }

private:
    static constexpr int Overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

    static bool Get(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool Set(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct FSaved[_LINUX_CAPABILITY_U32S_3] = {};
    bool FLowered = false;
};
