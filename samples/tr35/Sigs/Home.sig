-- 
Alice
