# The engine's stage folders, in the order a run goes through them: each uses only the
# folders before it.
set(folvex_engine_stages base listing revisions destination planning copying durability run restore)
