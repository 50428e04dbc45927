#pragma once

// The ways the copier moves bytes and claims names (filecopier.h, copyplacement.h).
enum class CopyMethod;
enum class NameClaim;

// Switches only tests turn, so that they reach the slower ways some file systems leave as
// the only ones, and faults no real disk would show here. A run never calls them.

// Keeps every later copy from the methods faster than fastest. The copier starts with all
// methods allowed.
void limitCopyMethods(CopyMethod fastest);

// Keeps every later placement from the claims faster than fastest. All are allowed at the
// start.
void limitNameClaims(NameClaim fastest);

// Every close counts as one that may tell of a lost write, where no real one could.
void checkEveryClose(bool on);
