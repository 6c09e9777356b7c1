"""The main-thread file-system calls the journeys tolerate for now
(fsguard.py): each by its site, the first of the program's own functions on
the call's stack below the helpers every caller goes through (fsguard.HELPERS),
grouped by what makes them. An entry goes when its call has moved to a worker;
a call from a site not named here fails the journey. Made from the records of
every journey; an entry no journey meets any more goes too."""

KNOWN = []
