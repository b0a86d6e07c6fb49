#pragma once

namespace monitor {

// The program's heap policy, decided here for the whole process and applied
// by `main` before anything else runs. A process that does not apply it
// (the tests, another program linking the libraries) keeps glibc's
// defaults, and DevolverMemoriaLivre does nothing there.
void AplicarPoliticaMemoria();

// Gives the heap's free pages back to the system, under the policy: called
// after a large release (a list reload frees the old rows and the reload's
// temporaries at once).
void DevolverMemoriaLivre();

}  // namespace monitor
