#pragma once
// Counts every global operator new of the benchmark process.

long long allocation_count();
