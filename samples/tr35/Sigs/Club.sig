-- 
The Chess Club secretary
