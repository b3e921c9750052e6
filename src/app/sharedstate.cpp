/*
 * A single function-local static SharedState serves every caller, and HoldClinicSettings copies
 * settings into it.
 */
#include "app/sharedstate.h"

SharedState& shared()
{
    static SharedState state;
    return state;
}

void HoldClinicSettings(const ClinicSettings& settings)
{
    SharedState& s = shared();
    s.Settings = settings;
    s.Business = settings.business;
    s.BusinessRead = true;
}
