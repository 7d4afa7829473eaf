#pragma once

// Signs the shared data source in as the local service's demo user and waits
// (bounded) for the answer; answers whether it succeeded.
bool signInAsDemo();
