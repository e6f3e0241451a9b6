#pragma once
// What the end of a session (a sign-out, or the host refusing the session) leaves on this computer.
// The preferences are cleared but for those that belong to the computer rather than the session
// (the address signed in with, the language, the look, the notification choices, the printers),
// and the till's data: its sales in progress with any order whose outcome is not known yet, the
// orders it has seen, and the restaurant's open table orders. Those are business data, not
// settings: a sale booked while its answer was lost must be found again after signing in, never
// rung up a second time.
namespace sessionend {

// False when the preferences could not be written.
bool clearPreferences();

} // namespace sessionend
